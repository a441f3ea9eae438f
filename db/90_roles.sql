-- Privileges of the application role. Runs last, so it covers every schema of the suite
-- (vexor_mat and package schemas included). Guarded: the role may not exist yet when this
-- file is applied on its own.

SET client_min_messages = warning;

DO $$
DECLARE
  s name;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'vexor_user') THEN
    CREATE ROLE vexor_user NOLOGIN;
  END IF;
  -- Members log in with a password (the private cluster asks them for it), so a
  -- confirmation login can prove who they are.
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'vexor_senha') THEN
    CREATE ROLE vexor_senha NOLOGIN;
  END IF;

  -- Least privilege: users read every table of the suite and write only what the
  -- module's windows write for them. Rights (vexor_mat.grupo_usuario, the right
  -- columns of vexor_rh.funcionario, company permissions), quotas, configuration
  -- and material flags stay read-only; kept figures are written by the server's
  -- own routines (SECURITY DEFINER, fixed search_path).
  FOR s IN SELECT nspname FROM pg_namespace WHERE nspname LIKE 'vexor%' ORDER BY nspname LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO vexor_user', s);
    EXECUTE format('REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON ALL TABLES IN SCHEMA %I FROM vexor_user', s);
    EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO vexor_user', s);
    EXECUTE format('REVOKE UPDATE ON ALL SEQUENCES IN SCHEMA %I FROM vexor_user', s);
    EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO vexor_user', s);
    EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO vexor_user', s);
  END LOOP;

  -- What the windows write: orders and their sub-lists, closing, registers,
  -- requisitions and purchase requests (whole rows: insert, change, delete).
  GRANT INSERT, UPDATE, DELETE ON
    vexor_man.ordem_servico, vexor_man.ordem_serv_mao_obra, vexor_man.servico_terceiros,
    vexor_man.item_servico_terceiro, vexor_man.analise_falha, vexor_man.transferencia_ativo,
    vexor_man.recomendacoes,
    vexor_man.providencia_os, vexor_man.seguranca_os, vexor_man.risco_servico_os,
    vexor_man.prioridade_servico_os, vexor_man.tipo_manutencao_os,
    vexor_man.procedimento_padrao, vexor_man.procedimento_padrao_item,
    vexor_mat.requisicao, vexor_mat.item_requisicao,
    vexor_mat.solicitacao_compra, vexor_mat.solicitacao_compra_anexos
    TO vexor_user;
  -- The cost object transfer moves equipment: its cost object and its parent only.
  GRANT UPDATE (codigo_objeto_custo, sequencial_objeto_pai) ON vexor_man.objeto_industria TO vexor_user;
  -- Views of session-private rows (their triggers write the rows).
  GRANT INSERT, UPDATE, DELETE ON vexor.clausula_in, vexor.vexor_session,
                                  vexor_fis.inconsistencia_contabilizacao TO vexor_user;

  -- Session-private tables are reached only through their views, which show each session
  -- its own rows.
  REVOKE ALL ON vexor.clausula_in_sessao, vexor.vexor_session_sessao,
                vexor_fis.inconsistencia_contabilizacao_sessao FROM vexor_user;

  -- Oracle compatibility: DUAL and the orafce functions, and "UPDATE DUAL SET DUMMY = DUMMY".
  GRANT USAGE ON SCHEMA oracle TO vexor_user;
  GRANT SELECT, UPDATE ON oracle.dual TO vexor_user;
  GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA oracle TO vexor_user;
END
$$;
