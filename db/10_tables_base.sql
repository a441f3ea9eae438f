-- Tables and sequences of the shared schemas: vexor, vexor_fis, vexor_ger, vexor_rh,
-- vexor_fro, vexor_fin, vexor_ven.
-- Types: Oracle DATE -> timestamp(0); keys and codes -> integer (bigint where codes can be
-- long); amounts, quantities and minutes -> numeric; BLOB -> bytea. Flags that the client
-- compares with 0/1 are integer, flags it compares with letters are varchar(1).

SET client_min_messages = warning;

------------------------------------------------------------------------------------------
-- Session identity for session-private tables
------------------------------------------------------------------------------------------

-- Identifies the current server session uniquely over time: the backend's process id
-- combined with the moment the backend started (a process id alone is reused later).
-- Parallel restricted: a parallel worker has a process id of its own.
-- Runs with the owner's rights: an ordinary role that switched roles would not see its
-- own backend's start time and would get another id.
CREATE OR REPLACE FUNCTION vexor.id_sessao() RETURNS text
LANGUAGE sql STABLE PARALLEL RESTRICTED SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT pg_backend_pid()::text || '.' ||
         coalesce((SELECT to_char(s.backend_start, 'YYYYMMDDHH24MISSUS')
                     FROM pg_stat_get_activity(pg_backend_pid()) s),
                  to_char(pg_postmaster_start_time(), 'YYYYMMDDHH24MISSUS'))
$$;

-- Identifiers of every session that is still connected. Runs with the owner's rights, since
-- other users' backend start times are hidden from ordinary roles.
CREATE OR REPLACE FUNCTION vexor.sessoes_ativas() RETURNS SETOF text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT s.pid::text || '.' || to_char(s.backend_start, 'YYYYMMDDHH24MISSUS')
    FROM pg_stat_get_activity(NULL) s
   WHERE s.pid IS NOT NULL AND s.backend_start IS NOT NULL
$$;

-- Statement trigger of the session-private tables: the first time a session writes into
-- one of them, the rows left behind by sessions that have ended are removed. The flag is a
-- session setting per table, so later writes of the same session cost nothing.
CREATE OR REPLACE FUNCTION vexor.limpa_sessoes_encerradas() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  v_flag text := 'vexor.limpo_' || TG_TABLE_SCHEMA || '_' || TG_TABLE_NAME;
BEGIN
  IF coalesce(current_setting(v_flag, true), '') = '1' THEN
    RETURN NULL;
  END IF;
  EXECUTE format('DELETE FROM %I.%I d WHERE d.sessao <> $1 AND NOT EXISTS '
                 '(SELECT 1 FROM vexor.sessoes_ativas() a(id) WHERE a.id = d.sessao)',
                 TG_TABLE_SCHEMA, TG_TABLE_NAME)
    USING vexor.id_sessao();
  PERFORM set_config(v_flag, '1', false);
  RETURN NULL;
END
$$;

------------------------------------------------------------------------------------------
-- vexor_fis: companies, branches, accounting
------------------------------------------------------------------------------------------

CREATE TABLE vexor_fis.empresa (
  codigo_empresa      integer PRIMARY KEY,
  razao_social        varchar(100) NOT NULL,
  nome_fantasia       varchar(60),
  cnpj                varchar(18),
  inscricao_estadual  varchar(20),
  endereco            varchar(100),
  bairro              varchar(60),
  cidade              varchar(60),
  uf                  varchar(2),
  cep                 varchar(9),
  telefone            varchar(20),
  logotipo            bytea,
  ativo               integer NOT NULL DEFAULT 1
);

-- A row says that codigo_empresa_filial is a branch of codigo_empresa.
CREATE TABLE vexor_fis.filial (
  codigo_empresa         integer NOT NULL REFERENCES vexor_fis.empresa,
  codigo_empresa_filial  integer NOT NULL REFERENCES vexor_fis.empresa,
  PRIMARY KEY (codigo_empresa, codigo_empresa_filial)
);
CREATE INDEX filial_filial_ix ON vexor_fis.filial (codigo_empresa_filial);

CREATE SEQUENCE vexor_fis.sq_conta_contabil;
CREATE TABLE vexor_fis.conta_contabil (
  codigo_conta_contabil  integer PRIMARY KEY DEFAULT nextval('vexor_fis.sq_conta_contabil'),
  codigo_empresa         integer NOT NULL REFERENCES vexor_fis.empresa,
  conta                  bigint NOT NULL,          -- account number, equals CODIGO_EMPENHO
  conta_formatada        varchar(30),              -- the same number with its mask, e.g. 3.1.01.001
  descricao              varchar(100) NOT NULL,
  codigo_conta_pai       integer REFERENCES vexor_fis.conta_contabil,
  tipo                   varchar(1) NOT NULL DEFAULT 'A' CHECK (tipo IN ('S', 'A')),  -- synthetic / analytic
  ativo                  integer NOT NULL DEFAULT 1
);
CREATE INDEX conta_contabil_conta_ix ON vexor_fis.conta_contabil (conta, codigo_empresa);
CREATE INDEX conta_contabil_pai_ix ON vexor_fis.conta_contabil (codigo_conta_pai);

-- Fixed assets. CODIGO_BEM is the asset number users type.
CREATE SEQUENCE vexor_fis.sq_bem;
CREATE TABLE vexor_fis.bem (
  id_bem               integer PRIMARY KEY DEFAULT nextval('vexor_fis.sq_bem'),
  codigo_bem           integer NOT NULL,
  descricao            varchar(100) NOT NULL,
  codigo_empresa       integer REFERENCES vexor_fis.empresa,
  codigo_objeto_custo  integer,                    -- FK added below, after vexor_ger.objeto_custo
  data_aquisicao       timestamp(0),
  valor_aquisicao      numeric(15,2),
  data_baixa           timestamp(0)                -- not null = written off
);
CREATE INDEX bem_codigo_ix ON vexor_fis.bem (codigo_bem);
CREATE INDEX bem_objeto_custo_ix ON vexor_fis.bem (codigo_objeto_custo);

------------------------------------------------------------------------------------------
-- vexor_ger: cost objects and expense commitments
------------------------------------------------------------------------------------------

CREATE SEQUENCE vexor_ger.sq_objeto_custo;
CREATE TABLE vexor_ger.objeto_custo (
  codigo_objeto_custo  integer PRIMARY KEY DEFAULT nextval('vexor_ger.sq_objeto_custo'),
  descricao            varchar(100) NOT NULL,
  codigo_empresa       integer REFERENCES vexor_fis.empresa,
  sigla                varchar(20),
  ativo                integer NOT NULL DEFAULT 1
);

ALTER TABLE vexor_fis.bem
  ADD CONSTRAINT bem_objeto_custo_fk FOREIGN KEY (codigo_objeto_custo)
  REFERENCES vexor_ger.objeto_custo;

-- Accounting account x cost object (apportionment table of an account).
CREATE TABLE vexor_fis.conta_contabil_objeto_custo (
  codigo_conta_contabil  integer NOT NULL REFERENCES vexor_fis.conta_contabil ON DELETE CASCADE,
  codigo_objeto_custo    integer NOT NULL REFERENCES vexor_ger.objeto_custo,
  percentual             numeric(7,4),
  PRIMARY KEY (codigo_conta_contabil, codigo_objeto_custo)
);
CREATE INDEX conta_contabil_oc_oc_ix ON vexor_fis.conta_contabil_objeto_custo (codigo_objeto_custo);

-- Expense commitments. With the unified chart of accounts CODIGO_EMPENHO equals the CONTA
-- of an accounting account.
CREATE TABLE vexor_ger.empenho (
  codigo_empenho           bigint PRIMARY KEY,
  descricao                varchar(100) NOT NULL,
  codigo_empresa           integer REFERENCES vexor_fis.empresa,
  codigo_conta_contabil    integer REFERENCES vexor_fis.conta_contabil,
  tipo_empenho_financeiro  integer NOT NULL DEFAULT 1,
  ativo                    integer NOT NULL DEFAULT 1
);
CREATE INDEX empenho_conta_ix ON vexor_ger.empenho (codigo_conta_contabil);

-- Accounting inconsistencies of the session's last rejected posting. Session-private: the
-- client reads and deletes "VEXOR_FIS.INCONSISTENCIA_CONTABILIZACAO" without any condition,
-- so the view below shows each session only its own rows.
CREATE SEQUENCE vexor_fis.sq_inconsistencia_contabilizacao;
CREATE TABLE vexor_fis.inconsistencia_contabilizacao_sessao (
  id_inconsistencia  bigint PRIMARY KEY DEFAULT nextval('vexor_fis.sq_inconsistencia_contabilizacao'),
  sessao             text NOT NULL DEFAULT vexor.id_sessao(),
  pendente           integer NOT NULL DEFAULT 0,   -- 1 = noted by the posting, not yet recorded
  codigo_empresa     integer,
  data               timestamp(0),
  chave              varchar(100),
  especie            varchar(30),
  documento          varchar(60),
  descricao_erro     varchar(4000)
);
CREATE INDEX inconsistencia_sessao_ix ON vexor_fis.inconsistencia_contabilizacao_sessao (sessao);
CREATE TRIGGER inconsistencia_limpeza
  BEFORE INSERT ON vexor_fis.inconsistencia_contabilizacao_sessao
  FOR EACH STATEMENT EXECUTE FUNCTION vexor.limpa_sessoes_encerradas();

CREATE VIEW vexor_fis.inconsistencia_contabilizacao WITH (security_barrier) AS
SELECT i.codigo_empresa, i.data, i.chave, i.especie, i.documento, i.descricao_erro
  FROM vexor_fis.inconsistencia_contabilizacao_sessao i
 WHERE i.sessao = (SELECT vexor.id_sessao())
   AND i.pendente = 0;

------------------------------------------------------------------------------------------
-- vexor_rh: employees
------------------------------------------------------------------------------------------

CREATE SEQUENCE vexor_rh.sq_funcionario;
CREATE TABLE vexor_rh.funcionario (
  codigo_funcionario          integer PRIMARY KEY DEFAULT nextval('vexor_rh.sq_funcionario'),
  nome                        varchar(100) NOT NULL,
  username                    varchar(30),           -- database user (upper case) of the employee
  situacao                    varchar(1) NOT NULL DEFAULT '1',  -- 1 active, 2 dismissed, 3 on leave
  id_entidade                 integer,               -- the person in the suite's entity register
  codigo_empresa              integer REFERENCES vexor_fis.empresa,
  codigo_objeto_custo         integer REFERENCES vexor_ger.objeto_custo,
  cargo                       varchar(60),
  data_admissao               timestamp(0),
  email                       varchar(100),
  excluir_requisicao          integer NOT NULL DEFAULT 0,  -- 1 = may delete/change others' requisitions
  permite_alterar_requisicao  integer NOT NULL DEFAULT 0,  -- 1 = may reopen attended requisitions
  alterar_empenho_solicit_compra integer NOT NULL DEFAULT 0 -- 1 = may change the account of a purchase request
);
CREATE UNIQUE INDEX funcionario_username_ux ON vexor_rh.funcionario (username);
CREATE INDEX funcionario_upper_username_ix ON vexor_rh.funcionario (upper(username));
CREATE INDEX funcionario_entidade_ix ON vexor_rh.funcionario (id_entidade);
CREATE INDEX funcionario_nome_ix ON vexor_rh.funcionario (nome);

CREATE TABLE vexor_rh.funcionario_subordinado (
  codigo_funcionario  integer NOT NULL REFERENCES vexor_rh.funcionario ON DELETE CASCADE,
  codigo_subordinado  integer NOT NULL REFERENCES vexor_rh.funcionario ON DELETE CASCADE,
  PRIMARY KEY (codigo_funcionario, codigo_subordinado)
);

-- Cost objects an employee may charge.
CREATE TABLE vexor_ger.objeto_custo_funcionario (
  codigo_objeto_custo  integer NOT NULL REFERENCES vexor_ger.objeto_custo ON DELETE CASCADE,
  codigo_funcionario   integer NOT NULL REFERENCES vexor_rh.funcionario ON DELETE CASCADE,
  PRIMARY KEY (codigo_objeto_custo, codigo_funcionario)
);
CREATE INDEX objeto_custo_funcionario_func_ix ON vexor_ger.objeto_custo_funcionario (codigo_funcionario);

------------------------------------------------------------------------------------------
-- vexor_fro: fleet
------------------------------------------------------------------------------------------

CREATE SEQUENCE vexor_fro.sq_equipamento;
CREATE TABLE vexor_fro.equipamento (
  codigo_equipamento  integer PRIMARY KEY DEFAULT nextval('vexor_fro.sq_equipamento'),
  descricao           varchar(100) NOT NULL,
  numero_placa        varchar(10),
  marca               varchar(40),
  modelo              varchar(40),
  ano_fabricacao      integer,
  id_bem              integer REFERENCES vexor_fis.bem,
  codigo_empresa      integer REFERENCES vexor_fis.empresa,
  ativo_inativo       varchar(1) NOT NULL DEFAULT 'A'   -- A active, I inactive
);
CREATE INDEX equipamento_bem_ix ON vexor_fro.equipamento (id_bem);

CREATE SEQUENCE vexor_fro.sq_ordem_servico;
CREATE TABLE vexor_fro.ordem_servico (
  sequencial_ordem_servico  integer PRIMARY KEY DEFAULT nextval('vexor_fro.sq_ordem_servico'),
  numero_ordem_servico      bigint NOT NULL,
  codigo_equipamento        integer REFERENCES vexor_fro.equipamento,
  codigo_empresa            integer REFERENCES vexor_fis.empresa,
  descricao                 varchar(250),
  data_abertura             timestamp(0) NOT NULL,
  data_encerramento         timestamp(0)
);
CREATE INDEX fro_ordem_servico_equip_ix ON vexor_fro.ordem_servico (codigo_equipamento);
CREATE INDEX fro_ordem_servico_abertura_ix ON vexor_fro.ordem_servico (data_abertura);

------------------------------------------------------------------------------------------
-- vexor_fin, vexor_ven: customers, products
------------------------------------------------------------------------------------------

CREATE SEQUENCE vexor_fin.sq_cliente;
CREATE TABLE vexor_fin.cliente (
  codigo_cliente  integer PRIMARY KEY DEFAULT nextval('vexor_fin.sq_cliente'),
  razao_social    varchar(100) NOT NULL,
  nome_fantasia   varchar(60),
  cgc             varchar(18),
  cidade          varchar(60),
  uf              varchar(2),
  ativo           integer NOT NULL DEFAULT 1
);
CREATE INDEX cliente_razao_social_ix ON vexor_fin.cliente (razao_social);

-- Products sold. A product is a material (vexor_mat.material) sold in boxes of
-- QUANTIDADE_CAIXA stock units, in the unit CODIGO_UNIDADE_MEDIDA.
CREATE SEQUENCE vexor_ven.sq_produto;
CREATE TABLE vexor_ven.produto (
  codigo_produto         integer PRIMARY KEY DEFAULT nextval('vexor_ven.sq_produto'),
  descricao              varchar(100) NOT NULL,
  codigo_material        integer,
  codigo_unidade_medida  varchar(6),
  quantidade_caixa       numeric(15,4) NOT NULL DEFAULT 1,
  ativo                  integer NOT NULL DEFAULT 1
);
CREATE INDEX produto_material_ix ON vexor_ven.produto (codigo_material);

------------------------------------------------------------------------------------------
-- vexor: configuration, hand-over, value lists, preferences, rights
------------------------------------------------------------------------------------------

-- The suite's configuration: exactly one row.
CREATE TABLE vexor.config_vexor (
  id                              integer PRIMARY KEY DEFAULT 1 CHECK (id = 1),
  layout_os                       varchar(20),             -- LAYOUT_A / LAYOUT_B / LAYOUT_C
  plano_contas_unificado          integer NOT NULL DEFAULT 0,  -- 1 = accounts are accounting accounts
  utiliza_requisicao              integer NOT NULL DEFAULT 0,  -- 1 = delete/approve ask a confirming login
  utiliza_requisicao_funcionario  integer NOT NULL DEFAULT 0,  -- 1 = requisitions for employees offered
  utiliza_baixa_solicit_compra    integer NOT NULL DEFAULT 0,  -- 1 = purchase requests can be written off
  utiliza_lead_time               integer NOT NULL DEFAULT 0,  -- 1 = delivery forecast from the material's lead time
  utiliza_grupo_contas            integer NOT NULL DEFAULT 0,  -- 1 = group accounts per company (vexor_mat.grupo_conta_contabil)
  utiliza_replicacao_dados        integer NOT NULL DEFAULT 0,  -- 1 = company of a purchase request is fixed
  data_solicitacao_compra         integer NOT NULL DEFAULT 1,  -- 0 = purchase request date read-only
  nome_sistema                    varchar(60)
);

-- Hand-over rows written by the host and read (and deleted) by the library in the same
-- session. Session-private for the same reason as the value lists below.
CREATE TABLE vexor.vexor_session_sessao (
  sessao   text NOT NULL DEFAULT vexor.id_sessao(),
  name     varchar(100) NOT NULL,
  c_value  varchar(4000),
  n_value  numeric
);
CREATE INDEX vexor_session_sessao_ix ON vexor.vexor_session_sessao (sessao, name);
CREATE TRIGGER vexor_session_limpeza
  BEFORE INSERT ON vexor.vexor_session_sessao
  FOR EACH STATEMENT EXECUTE FUNCTION vexor.limpa_sessoes_encerradas();

CREATE VIEW vexor.vexor_session WITH (security_barrier) AS
SELECT s.name, s.c_value, s.n_value
  FROM vexor.vexor_session_sessao s
 WHERE s.sessao = (SELECT vexor.id_sessao());

-- Value lists for "IN (SELECT ... FROM VEXOR.CLAUSULA_IN WHERE CHAVE = n)". Each session sees
-- and deletes only its own rows, so two users filtering or printing under the same key at
-- the same time do not mix their lists. The view is automatically updatable: INSERT, DELETE
-- and SELECT of the client work on it unchanged; SESSAO takes the session's id by default.
CREATE TABLE vexor.clausula_in_sessao (
  sessao    text NOT NULL DEFAULT vexor.id_sessao(),
  chave     numeric NOT NULL,
  numero    numeric,
  data      timestamp(0),
  caracter  varchar(4000)
);
CREATE INDEX clausula_in_sessao_ix ON vexor.clausula_in_sessao (sessao, chave);
CREATE TRIGGER clausula_in_limpeza
  BEFORE INSERT ON vexor.clausula_in_sessao
  FOR EACH STATEMENT EXECUTE FUNCTION vexor.limpa_sessoes_encerradas();

CREATE VIEW vexor.clausula_in WITH (security_barrier) AS
SELECT c.chave, c.numero, c.data, c.caracter
  FROM vexor.clausula_in_sessao c
 WHERE c.sessao = (SELECT vexor.id_sessao());

-- Per-person preferences, keyed by the entity of the employee (vexor_rh.funcionario.id_entidade).
CREATE TABLE vexor.usuario_preferencias (
  id_entidade                  integer PRIMARY KEY,
  tipo_mov_requisicao_default  integer,        -- vexor_mat.tipo_movimentacao code
  codigo_empresa_default       integer REFERENCES vexor_fis.empresa
);

-- Rights, keyed by the database user name in upper case.
-- Companies a user may work with (vexor.permissao_empresa).
CREATE TABLE vexor.usuario_empresa (
  usuario         varchar(60) NOT NULL,
  codigo_empresa  integer NOT NULL REFERENCES vexor_fis.empresa ON DELETE CASCADE,
  PRIMARY KEY (usuario, codigo_empresa)
);

-- Data rights of a user (vexor_pkg_vexor.get_no_insert/update/delete): 1 = not allowed.
-- A user without a row, or with a null, is allowed.
CREATE TABLE vexor.permissao_usuario (
  usuario    varchar(60) PRIMARY KEY,
  no_insert  integer CHECK (no_insert IN (0, 1)),
  no_update  integer CHECK (no_update IN (0, 1)),
  no_delete  integer CHECK (no_delete IN (0, 1))
);

-- Actions on screens (vexor.tem_permissao): TELA is the window's name, ACAO e.g. 'print';
-- '*' in either stands for every screen or every action. PERMITIDO 1 grants, 0 denies.
CREATE TABLE vexor.permissao_tela (
  usuario    varchar(60) NOT NULL,
  tela       varchar(60) NOT NULL,
  acao       varchar(30) NOT NULL,
  permitido  integer NOT NULL DEFAULT 1 CHECK (permitido IN (0, 1)),
  PRIMARY KEY (usuario, tela, acao)
);
