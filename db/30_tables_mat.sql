-- Materials: registers, stock, requisitions, returns, purchase notes, purchase
-- requests and purchase orders (schema vexor_mat).
-- Codes are bigint, quantities numeric(18,5), money numeric(18,6) or (18,2),
-- flags smallint (1 = yes), Oracle DATE columns timestamp(0).

set client_min_messages = warning;

-- Sequences ------------------------------------------------------------------

create sequence vexor_mat.sq_numero_requisicao;
create sequence vexor_mat.sq_id_requisicao;
create sequence vexor_mat.sq_solicitacao_compra;
create sequence vexor_mat.sq_id_solicitacao_compra;
create sequence vexor_mat.sq_solicitacao_compra_anexos;
create sequence vexor_mat.sq_conta_corrente_estoque;
create sequence vexor_mat.sq_historico_bloqueio_material;
create sequence vexor_mat.sq_endereco_almoxarifado;
create sequence vexor_mat.sq_numero_devolucao;
create sequence vexor_mat.sq_nota_entrada;
create sequence vexor_mat.sq_objeto_custo_item_entrada;
create sequence vexor_mat.sq_grupo_objeto_empenho;
create sequence vexor_mat.sq_ordem_compra;

-- Registers ------------------------------------------------------------------

create table vexor_mat.unidade_medida (
  codigo_unidade_medida varchar(6) primary key,  -- kept in upper case ("UN", "KG")
  descricao             varchar(60) not null
);

create table vexor_mat.familia (
  codigo_familia        bigint primary key,
  nome                  varchar(60) not null,
  controla_cota_consumo smallint not null default 0   -- 1 = consumption quotas apply
);

-- Group codes are kept unique across families as well: some statements join the
-- group by codigo_grupo alone.
create table vexor_mat.grupo (
  codigo_familia               bigint not null references vexor_mat.familia,
  codigo_grupo                 bigint not null,
  nome                         varchar(60) not null,
  ativo                        smallint not null default 1,
  codigo_empenho               bigint,            -- default consumption account
  permite_todas_contas_consumo smallint not null default 0,
  conta_contabil               bigint,            -- stock account (config utiliza_grupo_contas = 0)
  primary key (codigo_familia, codigo_grupo)
);
create unique index grupo_codigo_grupo_uk on vexor_mat.grupo (codigo_grupo);

create table vexor_mat.identificacao (
  codigo_identificacao bigint primary key,
  descricao            varchar(60) not null,
  confirma             smallint not null default 0,  -- 1 = purchase requests wait for approval
  compra               smallint not null default 1   -- 1 = may be bought
);

create table vexor_mat.especie (
  codigo_especie varchar(5) primary key,   -- 'REQ', 'DEV', 'NFE', 'TRF', 'INV'
  descricao      varchar(60) not null
);

create table vexor_mat.tipo_movimentacao (
  codigo_tipo_movimentacao      bigint primary key,
  descricao                     varchar(60) not null,
  operacao                      char(1) not null check (operacao in ('E', 'S')),  -- S = issue
  classificacao                 char(1),            -- R requisition, T transfer, E entry, A adjustment
  codigo_especie                varchar(5) references vexor_mat.especie,
  especie_relacionada           varchar(60),
  informar_documento_integracao smallint not null default 0,
  requer_objeto_custo           smallint not null default 0,
  informar_ordem_servico        smallint not null default 0,
  ordem_servico                 char(1),            -- I industrial maintenance, F fleet
  informar_equipamento          smallint not null default 0,
  gerar_nota_saida              smallint not null default 0,
  gerar_titulo_receber          smallint not null default 0,
  exige_recepcao_transferencia  smallint not null default 0
);

create table vexor_mat.fornecedor (
  codigo_fornecedor bigint primary key,
  razao_social      varchar(100) not null,
  nome_fantasia     varchar(60),
  cnpj              varchar(18),
  cidade            varchar(60),
  uf                char(2),
  telefone          varchar(20),
  email             varchar(80),
  ativo             smallint not null default 1
);

create table vexor_mat.almoxarifado (
  codigo_almoxarifado bigint primary key,
  nome                varchar(60) not null,
  codigo_empresa      bigint not null,
  codigo_objeto_custo bigint,              -- cost object charged for stock purchases
  central             smallint not null default 0,
  ativo               smallint not null default 1
);
create index almoxarifado_empresa_ix on vexor_mat.almoxarifado (codigo_empresa);

create table vexor_mat.endereco_almoxarifado (
  id_endereco_almoxarifado bigint primary key default nextval('vexor_mat.sq_endereco_almoxarifado'),
  codigo_almoxarifado      bigint not null references vexor_mat.almoxarifado,
  descricao                varchar(60) not null
);
create index endereco_almoxarifado_almox_ix on vexor_mat.endereco_almoxarifado (codigo_almoxarifado);

create table vexor_mat.material (
  codigo_material          bigint primary key,
  nome                     varchar(100) not null,
  codigo_unidade_medida    varchar(6) not null references vexor_mat.unidade_medida,
  codigo_familia           bigint not null,
  codigo_grupo             bigint not null,
  codigo_identificacao     bigint references vexor_mat.identificacao,
  codigo_almoxarifado      bigint references vexor_mat.almoxarifado,  -- the material's own warehouse
  tipo_material            char(1) not null default 'M',  -- M material, S service
  situacao                 char(1) not null default 'A',  -- B = blocked (without block history)
  forma_compra             varchar(2),                    -- 'PC' = bought through purchase requests
  aplicacao_direta         smallint not null default 0,
  permite_estoque_negativo smallint not null default 0,
  data_visto               timestamp(0),                  -- released for purchase
  lead_time                integer,                       -- days
  estoque_minimo           numeric(18,5),
  estoque_maximo           numeric(18,5),
  xyz                      char(1),
  periodo_utilizacao       char(1),
  foreign key (codigo_familia, codigo_grupo) references vexor_mat.grupo
);
create index material_grupo_ix on vexor_mat.material (codigo_familia, codigo_grupo);
create index material_nome_ix on vexor_mat.material (nome);

-- Further units a material may be requested in: quantity * fator_conversao is
-- the quantity in the material's own unit.
create table vexor_mat.unidade_equivalente (
  codigo_material       bigint not null references vexor_mat.material,
  codigo_unidade_medida varchar(6) not null references vexor_mat.unidade_medida,
  fator_conversao       numeric(18,6) not null check (fator_conversao > 0),
  primary key (codigo_material, codigo_unidade_medida)
);

-- Purchase units of a material; the one with unidade_default = 1 is used on
-- purchase requests.
create table vexor_mat.conversao_unidade (
  codigo_material          bigint not null references vexor_mat.material,
  unidade_medida_conversao varchar(6) not null references vexor_mat.unidade_medida,
  fator_conversao          numeric(18,6) not null default 1,
  unidade_default          smallint not null default 0,
  primary key (codigo_material, unidade_medida_conversao)
);

create table vexor_mat.historico_bloqueio_material (
  id_historico_bloqueio_material bigint primary key default nextval('vexor_mat.sq_historico_bloqueio_material'),
  codigo_material bigint not null references vexor_mat.material,
  data            timestamp(0) not null default localtimestamp(0),
  tipo            char(1) not null check (tipo in ('B', 'D')),  -- B blocked, D released
  usuario         varchar(30),
  motivo          varchar(200)
);
create index historico_bloqueio_material_ix on vexor_mat.historico_bloqueio_material (codigo_material, data);

create table vexor_mat.parametro_materiais (
  codigo_empresa                bigint primary key,
  cancelar_requisicao_automatic smallint not null default 0,
  dias_requisicao               integer,
  requisicao_saida              bigint references vexor_mat.tipo_movimentacao,
  tp_mov_os_manut_industrial    bigint references vexor_mat.tipo_movimentacao
);

-- Rights of a user on the materials of a family group.
create table vexor_mat.grupo_usuario (
  codigo_familia      bigint not null,
  codigo_grupo        bigint not null,
  usuario             varchar(30) not null,   -- database user name, upper case
  requisitar          smallint not null default 0,
  autoriza_requisicao smallint not null default 0,
  solicita_compra     smallint not null default 0,
  primary key (codigo_familia, codigo_grupo, usuario),
  foreign key (codigo_familia, codigo_grupo) references vexor_mat.grupo
);
create index grupo_usuario_usuario_ix on vexor_mat.grupo_usuario (usuario);

-- Accounts allowed per family group and cost object.
create table vexor_mat.grupo_objeto_empenho (
  id_grupo_objeto_empenho bigint primary key default nextval('vexor_mat.sq_grupo_objeto_empenho'),
  codigo_familia      bigint not null,
  codigo_grupo        bigint not null,
  codigo_empenho      bigint not null,
  codigo_objeto_custo bigint,
  foreign key (codigo_familia, codigo_grupo) references vexor_mat.grupo
);
create unique index grupo_objeto_empenho_uk
  on vexor_mat.grupo_objeto_empenho (codigo_familia, codigo_grupo, codigo_empenho, codigo_objeto_custo);
create index grupo_objeto_empenho_oc_ix on vexor_mat.grupo_objeto_empenho (codigo_objeto_custo);

-- Stock account of a family group per company (config utiliza_grupo_contas = 1).
create table vexor_mat.grupo_conta_contabil (
  codigo_familia bigint not null,
  codigo_grupo   bigint not null,
  codigo_empresa bigint not null,
  conta_estoque  bigint not null,    -- vexor_fis.conta_contabil.codigo_conta_contabil
  primary key (codigo_familia, codigo_grupo, codigo_empresa),
  foreign key (codigo_familia, codigo_grupo) references vexor_mat.grupo
);

-- Stock ----------------------------------------------------------------------

-- A material kept in a warehouse. The figures themselves come from
-- conta_corrente_estoque.
create table vexor_mat.estoque (
  codigo_material          bigint not null references vexor_mat.material,
  codigo_almoxarifado      bigint not null references vexor_mat.almoxarifado,
  ativo                    smallint not null default 1,
  id_endereco_almoxarifado bigint references vexor_mat.endereco_almoxarifado,
  codigo_unidade_medida    varchar(6) references vexor_mat.unidade_medida,
  estoque_minimo           numeric(18,5),
  estoque_maximo           numeric(18,5),
  primary key (codigo_material, codigo_almoxarifado)
);
create index estoque_almoxarifado_ix on vexor_mat.estoque (codigo_almoxarifado, codigo_material);

-- Stock movements: one row per entry (E) or issue (S) of a material in a
-- warehouse. Quantities are positive and in the material's own unit.
create table vexor_mat.conta_corrente_estoque (
  id_conta_corrente_estoque bigint primary key default nextval('vexor_mat.sq_conta_corrente_estoque'),
  codigo_material          bigint not null references vexor_mat.material,
  codigo_almoxarifado      bigint not null references vexor_mat.almoxarifado,
  data_saldo               timestamp(0) not null,
  operacao                 char(1) not null check (operacao in ('E', 'S')),
  especie                  varchar(5) not null references vexor_mat.especie,
  codigo_tipo_movimentacao bigint references vexor_mat.tipo_movimentacao,
  ano_documento            integer,
  documento                bigint,          -- requisition, return or note number
  quantidade               numeric(18,5) not null check (quantidade >= 0),
  valor_unitario           numeric(18,6) not null default 0,
  codigo_objeto_custo      bigint,
  usuario                  varchar(30)
);
create index conta_corrente_estoque_saldo_ix
  on vexor_mat.conta_corrente_estoque (codigo_material, codigo_almoxarifado, data_saldo)
  include (operacao, quantidade);
-- Priced entries, for the average cost.
create index conta_corrente_estoque_custo_ix
  on vexor_mat.conta_corrente_estoque (codigo_material, data_saldo)
  include (codigo_almoxarifado, quantidade, valor_unitario)
  where operacao = 'E' and valor_unitario > 0;
create index conta_corrente_estoque_oc_ix
  on vexor_mat.conta_corrente_estoque (codigo_objeto_custo, codigo_material, data_saldo)
  where especie = 'REQ' and operacao = 'S';

-- Consumption quota of a material for a cost object and year. quantidade is the
-- quota of one period of tipo_cota: M month, B two months, T quarter, S half
-- year, A year.
create table vexor_mat.cota_consumo (
  codigo_empresa      bigint not null,
  codigo_objeto_custo bigint not null,
  codigo_material     bigint not null references vexor_mat.material,
  ano                 integer not null,
  tipo_cota           char(1) not null default 'M' check (tipo_cota in ('M', 'B', 'T', 'S', 'A')),
  quantidade          numeric(18,5) not null default 0,
  primary key (codigo_empresa, codigo_objeto_custo, codigo_material, ano)
);
create index cota_consumo_material_ix on vexor_mat.cota_consumo (codigo_material, codigo_objeto_custo, ano);

-- Requisitions ---------------------------------------------------------------

create table vexor_mat.requisicao (
  ano_requisicao              integer not null,
  numero_requisicao           bigint not null,
  id_requisicao               bigint not null default nextval('vexor_mat.sq_id_requisicao'),
  data                        timestamp(0) not null,
  solicitante                 varchar(30),
  autorizante                 varchar(30),
  retirante                   varchar(60),
  documento                   varchar(30),
  codigo_cte                  bigint,
  tipo_requisicao             char(1) not null default 'A' check (tipo_requisicao in ('A', 'F')),
  uso_interno                 varchar(250),
  codigo_funcionario          bigint,       -- 0 is written by the item window; no FK
  sequencial_controle         bigint,
  observacoes                 varchar(500),
  codigo_tipo_movimentacao    bigint references vexor_mat.tipo_movimentacao,
  codigo_empresa              bigint not null,
  codigo_almoxarifado_destino bigint,       -- 0 means none; no FK
  sequencial_ordem_servico    bigint,       -- fleet or industrial order; no FK
  codigo_cliente              bigint,
  codigo_almoxarifado_origem  bigint,
  id_bem                      bigint,
  documento_integracao        varchar(30),
  atendida                    smallint,     -- 1 = attended
  situacao                    char(1),      -- A = approved
  data_cancelamento           timestamp(0),
  data_criacao                timestamp(0) not null default localtimestamp(0),
  usuario_criacao             varchar(30) not null default upper(current_user),
  primary key (ano_requisicao, numero_requisicao)
);
create unique index requisicao_id_uk on vexor_mat.requisicao (id_requisicao);
create index requisicao_empresa_data_ix on vexor_mat.requisicao (codigo_empresa, data);
create index requisicao_ordem_servico_ix on vexor_mat.requisicao (sequencial_ordem_servico);
create index requisicao_numero_ix on vexor_mat.requisicao (numero_requisicao);

create table vexor_mat.item_requisicao (
  ano_requisicao              integer not null,
  numero_requisicao           bigint not null,
  codigo_material             bigint not null references vexor_mat.material,
  codigo_almoxarifado         bigint references vexor_mat.almoxarifado,
  codigo_objeto_custo         bigint,
  codigo_empenho              bigint,
  id_bem                      bigint,
  quantidade_digitada         numeric(18,5),
  codigo_unidade_digitada     varchar(6),
  quantidade_requisitada      numeric(18,5) not null default 0,   -- in the material's unit
  quantidade_aprovada         numeric(18,5) not null default 0,   -- > 0 = approved
  quantidade_retirada         numeric(18,5),
  data_atendimento            timestamp(0),
  quantidade_digitada_ret     numeric(18,5),
  codigo_unidade_digitada_ret varchar(6),
  quantidade_transferida      numeric(18,5),
  codigo_cte                  bigint,
  ano_ordem_servico           integer,
  numero_ordem_servico        bigint,
  sequencial_material         bigint,
  origem                      varchar(10),
  codigo_local                bigint,
  codigo_equipamento          bigint,
  valor_unitario              numeric(18,6),
  requisicao_valor            numeric(18,2),
  primary key (ano_requisicao, numero_requisicao, codigo_material),
  foreign key (ano_requisicao, numero_requisicao) references vexor_mat.requisicao
);
create index item_requisicao_material_ix on vexor_mat.item_requisicao (codigo_material, codigo_almoxarifado);
create index item_requisicao_oc_ix on vexor_mat.item_requisicao (codigo_objeto_custo, codigo_material);

-- Stock held for requisition items not yet withdrawn.
create table vexor_mat.requisicao_reservado (
  ano_requisicao      integer not null,
  numero_requisicao   bigint not null,
  codigo_material     bigint not null,
  codigo_almoxarifado bigint not null references vexor_mat.almoxarifado,
  quantidade          numeric(18,5) not null,
  data                timestamp(0) not null default localtimestamp(0),
  primary key (ano_requisicao, numero_requisicao, codigo_material),
  foreign key (ano_requisicao, numero_requisicao, codigo_material)
    references vexor_mat.item_requisicao on delete cascade
);
create index requisicao_reservado_saldo_ix
  on vexor_mat.requisicao_reservado (codigo_material, codigo_almoxarifado) include (quantidade);

-- Returns --------------------------------------------------------------------

create table vexor_mat.devolucao (
  ano_devolucao            integer not null,
  numero_devolucao         bigint not null,
  data                     timestamp(0) not null,
  codigo_empresa           bigint not null,
  codigo_almoxarifado      bigint references vexor_mat.almoxarifado,
  sequencial_ordem_servico bigint,
  ano_requisicao           integer,
  numero_requisicao        bigint,
  observacao               varchar(250),
  usuario_criacao          varchar(30) not null default upper(current_user),
  data_criacao             timestamp(0) not null default localtimestamp(0),
  primary key (ano_devolucao, numero_devolucao)
);
create index devolucao_ordem_servico_ix on vexor_mat.devolucao (sequencial_ordem_servico);

create table vexor_mat.item_devolucao (
  ano_devolucao            integer not null,
  numero_devolucao         bigint not null,
  codigo_material          bigint not null references vexor_mat.material,
  codigo_almoxarifado      bigint references vexor_mat.almoxarifado,
  codigo_objeto_custo      bigint,
  quantidade_digitada      numeric(18,5) not null,
  codigo_unidade_digitada  varchar(6),
  quantidade_devolvida     numeric(18,5),
  codigo_unidade_devolvida varchar(6),
  primary key (ano_devolucao, numero_devolucao, codigo_material),
  foreign key (ano_devolucao, numero_devolucao) references vexor_mat.devolucao on delete cascade
);

-- Purchase notes -------------------------------------------------------------

create table vexor_mat.nota_entrada (
  sequencial_nota_entrada bigint primary key default nextval('vexor_mat.sq_nota_entrada'),
  nota_entrada            bigint not null,       -- the supplier's note number
  serie                   varchar(5),
  data_entrada            timestamp(0) not null,
  data_emissao            timestamp(0),
  codigo_fornecedor       bigint not null references vexor_mat.fornecedor,
  codigo_empresa          bigint not null,
  valor_total             numeric(18,2)
);
create index nota_entrada_fornecedor_ix on vexor_mat.nota_entrada (codigo_fornecedor, nota_entrada);
create index nota_entrada_empresa_data_ix on vexor_mat.nota_entrada (codigo_empresa, data_entrada);

create table vexor_mat.item_entrada (
  sequencial_nota_entrada bigint not null references vexor_mat.nota_entrada on delete cascade,
  codigo_material         bigint not null references vexor_mat.material,
  codigo_almoxarifado     bigint not null references vexor_mat.almoxarifado,
  quantidade              numeric(18,5) not null,
  codigo_unidade_medida   varchar(6) references vexor_mat.unidade_medida,
  valor_unitario          numeric(18,6) not null,
  valor_total             numeric(18,2) not null,
  primary key (sequencial_nota_entrada, codigo_material, codigo_almoxarifado)
);
create index item_entrada_material_ix on vexor_mat.item_entrada (codigo_material);

-- Cost object lines of a note item; material bought for an industrial
-- maintenance order names the order in num_os_manutencao_industrial
-- (its sequencial_ordem_servico).
create table vexor_mat.objeto_custo_item_entrada (
  id_objeto_custo_item_entrada bigint primary key default nextval('vexor_mat.sq_objeto_custo_item_entrada'),
  sequencial_nota_entrada      bigint not null,
  codigo_material              bigint not null,
  codigo_almoxarifado          bigint not null,
  codigo_objeto_custo          bigint,
  quantidade                   numeric(18,5) not null,
  num_os_manutencao_industrial bigint,
  quantidade_os_manutencao     numeric(18,5),
  foreign key (sequencial_nota_entrada, codigo_material, codigo_almoxarifado)
    references vexor_mat.item_entrada on delete cascade
);
create index objeto_custo_item_entrada_os_ix on vexor_mat.objeto_custo_item_entrada (num_os_manutencao_industrial);
create index objeto_custo_item_entrada_item_ix
  on vexor_mat.objeto_custo_item_entrada (sequencial_nota_entrada, codigo_material, codigo_almoxarifado);

-- Purchase orders ------------------------------------------------------------

create table vexor_mat.ordem_compra (
  ano_ordem_compra    integer not null,
  numero_ordem_compra bigint not null,
  codigo_empresa      bigint not null,
  codigo_fornecedor   bigint not null references vexor_mat.fornecedor,
  data                timestamp(0) not null,
  previsao_entrega    timestamp(0),
  situacao            char(1) not null default 'A',   -- A open, E received, C cancelled
  usuario             varchar(30),
  primary key (ano_ordem_compra, numero_ordem_compra)
);
create index ordem_compra_empresa_ix on vexor_mat.ordem_compra (codigo_empresa, situacao);

create table vexor_mat.item_ordem_compra (
  ano_ordem_compra    integer not null,
  numero_ordem_compra bigint not null,
  codigo_material     bigint not null references vexor_mat.material,
  codigo_almoxarifado bigint references vexor_mat.almoxarifado,
  quantidade          numeric(18,5) not null,
  quantidade_recebida numeric(18,5) not null default 0,  -- in the material's unit
  valor_unitario      numeric(18,6) not null default 0,
  primary key (ano_ordem_compra, numero_ordem_compra, codigo_material),
  foreign key (ano_ordem_compra, numero_ordem_compra) references vexor_mat.ordem_compra on delete cascade
);
create index item_ordem_compra_material_ix on vexor_mat.item_ordem_compra (codigo_material);

-- Purchase requests ----------------------------------------------------------

-- APROVADO: P waiting, S approved, N not approved. A purchase process
-- (ano_processo, numero_processo) that became a purchase order carries the
-- order's year and number.
create table vexor_mat.solicitacao_compra (
  ano_solicitacao               integer not null,
  numero_solicitacao            bigint not null,
  id_solicitacao_compra         bigint not null default nextval('vexor_mat.sq_id_solicitacao_compra'),
  codigo_empresa                bigint not null,
  codigo_material               bigint not null references vexor_mat.material,
  codigo_almoxarifado           bigint references vexor_mat.almoxarifado,
  data                          timestamp(0) not null,
  quantidade                    numeric(18,5) not null,
  codigo_unidade_medida         varchar(6) references vexor_mat.unidade_medida,
  previsao_entrega              timestamp(0),
  aprovado                      char(1) check (aprovado in ('P', 'S', 'N')),
  autorizante                   varchar(30),
  data_aprovacao                timestamp(0),
  marca                         varchar(60),
  codigo_usuario                varchar(30),
  tipo                          smallint not null default 1 check (tipo in (1, 2)),  -- 1 stock, 2 direct application
  forma                         smallint not null default 1,
  codigo_objeto_custo           bigint,
  codigo_objeto_custo_orcamento bigint,
  codigo_empenho                bigint,
  observacao                    varchar(1024),
  codigo_funcionario            bigint,
  uso_interno                   varchar(250),
  prioridade                    smallint not null default 0,
  sequencial_ordem_servico      bigint,
  ano_processo                  integer,
  numero_processo               bigint,
  id_item_compra                bigint,
  data_baixa                    timestamp(0),
  usuario_baixa                 varchar(30),
  primary key (ano_solicitacao, numero_solicitacao)
);
create unique index solicitacao_compra_id_uk on vexor_mat.solicitacao_compra (id_solicitacao_compra);
create index solicitacao_compra_material_ix on vexor_mat.solicitacao_compra (codigo_material, codigo_empresa, data);
create index solicitacao_compra_processo_ix on vexor_mat.solicitacao_compra (ano_processo, numero_processo);
create index solicitacao_compra_empresa_data_ix on vexor_mat.solicitacao_compra (codigo_empresa, data);

create table vexor_mat.solicitacao_compra_anexos (
  id_solicitacao_compra_anexos bigint primary key,
  ano_solicitacao    integer not null,
  numero_solicitacao bigint not null,
  nome_arquivo       varchar(255) not null,
  observacao         varchar(255),
  anexo              bytea,
  enviar_fornecedor  smallint not null default 1,
  usuario            varchar(30),
  data               timestamp(0),
  foreign key (ano_solicitacao, numero_solicitacao) references vexor_mat.solicitacao_compra on delete cascade
);
create index solicitacao_compra_anexos_sol_ix
  on vexor_mat.solicitacao_compra_anexos (ano_solicitacao, numero_solicitacao);
-- Attached files are mostly compressed already (PDF, images, archives): storing them
-- as they are spares a compression attempt over the whole file, and lets a file be
-- read back in slices without reading it all for each one.
alter table vexor_mat.solicitacao_compra_anexos alter column anexo set storage external;

-- Links to the other schemas ---------------------------------------------------
-- Columns that may legitimately hold 0 or a code of another register (a fleet
-- order, an employee 0 written by the item window, a customer typed without
-- check) carry no foreign key.

alter table vexor_mat.almoxarifado
  add foreign key (codigo_empresa) references vexor_fis.empresa,
  add foreign key (codigo_objeto_custo) references vexor_ger.objeto_custo;
alter table vexor_mat.grupo
  add foreign key (codigo_empenho) references vexor_ger.empenho,
  add foreign key (conta_contabil) references vexor_ger.empenho;
alter table vexor_mat.parametro_materiais
  add foreign key (codigo_empresa) references vexor_fis.empresa;
alter table vexor_mat.grupo_objeto_empenho
  add foreign key (codigo_empenho) references vexor_ger.empenho,
  add foreign key (codigo_objeto_custo) references vexor_ger.objeto_custo;
alter table vexor_mat.grupo_conta_contabil
  add foreign key (codigo_empresa) references vexor_fis.empresa,
  add foreign key (conta_estoque) references vexor_fis.conta_contabil;
alter table vexor_mat.cota_consumo
  add foreign key (codigo_empresa) references vexor_fis.empresa,
  add foreign key (codigo_objeto_custo) references vexor_ger.objeto_custo;
alter table vexor_mat.conta_corrente_estoque
  add foreign key (codigo_objeto_custo) references vexor_ger.objeto_custo;
alter table vexor_mat.requisicao
  add foreign key (codigo_empresa) references vexor_fis.empresa,
  add foreign key (id_bem) references vexor_fis.bem;
alter table vexor_mat.item_requisicao
  add foreign key (codigo_objeto_custo) references vexor_ger.objeto_custo,
  add foreign key (codigo_empenho) references vexor_ger.empenho,
  add foreign key (id_bem) references vexor_fis.bem;
alter table vexor_mat.devolucao
  add foreign key (codigo_empresa) references vexor_fis.empresa;
alter table vexor_mat.item_devolucao
  add foreign key (codigo_objeto_custo) references vexor_ger.objeto_custo;
alter table vexor_mat.nota_entrada
  add foreign key (codigo_empresa) references vexor_fis.empresa;
alter table vexor_mat.objeto_custo_item_entrada
  add foreign key (codigo_objeto_custo) references vexor_ger.objeto_custo,
  add foreign key (num_os_manutencao_industrial) references vexor_man.ordem_servico;
alter table vexor_mat.ordem_compra
  add foreign key (codigo_empresa) references vexor_fis.empresa;
alter table vexor_mat.solicitacao_compra
  add foreign key (codigo_empresa) references vexor_fis.empresa,
  add foreign key (codigo_objeto_custo) references vexor_ger.objeto_custo,
  add foreign key (codigo_objeto_custo_orcamento) references vexor_ger.objeto_custo,
  add foreign key (codigo_empenho) references vexor_ger.empenho;
