-- The server's last word on stock, quota and approval. The windows check first
-- for their own messages; these checks run at commit, whatever wrote the rows
-- (a window, a header save, a user's own SQL), and refuse the transaction when
-- it leaves
--   VX001  available stock (stock less open reservations) below zero for a
--          material that may not go negative,
--   VX002  a quota period's consumption plus not-withdrawn reservations above
--          the quota,
--   VX003  an approved quantity above the requested one.
-- They read kept balances only (saldo_estoque_mes, requisicao_reservado,
-- consumo_objeto_custo_mes) and run only for rows whose reservation grew or
-- moved. The administrator's sessions (superuser: loads, repairs, test data)
-- are not checked; a superuser can switch any trigger off anyway. Every suite
-- user is.
--
-- Lock order: every path that checks stock or quota and writes what the check
-- guards locks through vexor_mat.trava_estoque_cota: the stock rows first, then
-- the quota rows, each set in key order. Two paths on the same material then
-- wait for each other instead of deadlocking, and each check reads what the
-- other committed.

set client_min_messages = warning;

-- Locks stock rows (material, warehouse) and then quota rows (company, cost
-- object, material, year), each set in key order, until the end of the
-- transaction. A stock key without its stock record is locked by an advisory
-- lock of the same key, so savers of it still run one after the other. Null
-- keys are skipped.
create or replace function vexor_mat.trava_estoque_cota(
  p_materiais bigint[], p_almoxarifados bigint[],
  p_empresas bigint[] default null, p_objetos bigint[] default null, p_anos integer[] default null)
returns void language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp as $$
declare
  k record;
begin
  for k in select distinct m, a
             from unnest(p_materiais, p_almoxarifados) u(m, a)
            where m is not null and a is not null
            order by m, a loop
    perform 1 from vexor_mat.estoque e
      where e.codigo_material = k.m and e.codigo_almoxarifado = k.a
      for update;
    if not found then
      perform pg_advisory_xact_lock(hashtextextended('vexor_mat.estoque/' || k.m || '/' || k.a, 0));
    end if;
  end loop;
  if p_empresas is null then
    return;
  end if;
  perform 1
     from vexor_mat.cota_consumo c
     join (select distinct e, o, m, y
             from unnest(p_empresas, p_objetos, p_materiais, p_anos) u(e, o, m, y)
            where e is not null and o is not null and m is not null and y is not null) u
       on c.codigo_empresa = u.e and c.codigo_objeto_custo = u.o
      and c.codigo_material = u.m and c.ano = u.y
    order by c.codigo_empresa, c.codigo_objeto_custo, c.codigo_material, c.ano
      for update of c;
end
$$;

-- Locks what the items of a requisition depend on (their stock rows, then their
-- quota rows for the requisition's year and the year of its date): before
-- approving all its items, changing its date or status, or deleting an item.
create or replace function vexor_mat.trava_requisicao(p_ano_requisicao bigint, p_numero_requisicao bigint)
returns void language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp as $$
declare
  v_materiais bigint[];
  v_almoxarifados bigint[];
  v_empresas bigint[];
  v_objetos bigint[];
  v_anos integer[];
begin
  select array_agg(i.codigo_material), array_agg(i.codigo_almoxarifado), array_agg(r.codigo_empresa),
         array_agg(i.codigo_objeto_custo), array_agg(y.ano)
    into v_materiais, v_almoxarifados, v_empresas, v_objetos, v_anos
    from vexor_mat.item_requisicao i
    join vexor_mat.requisicao r
      on r.ano_requisicao = i.ano_requisicao and r.numero_requisicao = i.numero_requisicao
   cross join lateral (select distinct v from (values (r.ano_requisicao), (extract(year from r.data)::integer)) t(v)) y(ano)
   where i.ano_requisicao = p_ano_requisicao and i.numero_requisicao = p_numero_requisicao;
  if v_materiais is not null then
    perform vexor_mat.trava_estoque_cota(v_materiais, v_almoxarifados, v_empresas, v_objetos, v_anos);
  end if;
end
$$;

-- First and last month of the quota period of type p_tipo_cota containing p_mes.
create or replace function vexor_mat_pkg_cota_consumo.mes_final(p_tipo_cota text, p_mes double precision)
returns integer language sql immutable parallel safe as $$
  select case upper(p_tipo_cota)
           when 'M' then p_mes::integer
           when 'B' then vexor_mat_pkg_cota_consumo.mes_inicial('B', p_mes) + 1
           when 'T' then vexor_mat_pkg_cota_consumo.mes_inicial('T', p_mes) + 2
           when 'S' then vexor_mat_pkg_cota_consumo.mes_inicial('S', p_mes) + 5
           when 'A' then 12
           else p_mes::integer
         end
$$;

-- Figures of a whole quota period (the one containing the month of p_data):
-- the quota, the consumption of its months and the not-withdrawn reservations
-- of requisitions dated in it, from the kept figures. No row without a quota.
create or replace function vexor_mat.figuras_cota_periodo(
  p_empresa bigint, p_objeto_custo bigint, p_material bigint, p_data timestamp)
returns table (cota numeric, consumido numeric, requisitado numeric, inicio date, fim date)
language sql stable parallel safe as $$
  select c.quantidade,
         coalesce((select sum(k.quantidade)
                     from vexor_mat.consumo_objeto_custo_mes k
                     join vexor_mat.almoxarifado a on a.codigo_almoxarifado = k.codigo_almoxarifado
                    where k.codigo_objeto_custo = c.codigo_objeto_custo
                      and k.codigo_material = c.codigo_material
                      and a.codigo_empresa = c.codigo_empresa
                      and k.mes >= p.inicio and k.mes <= p.fim), 0),
         coalesce((select sum(r.quantidade)
                     from vexor_mat.requisicao_reservado r
                     join vexor_mat.item_requisicao i
                       on i.ano_requisicao = r.ano_requisicao
                      and i.numero_requisicao = r.numero_requisicao
                      and i.codigo_material = r.codigo_material
                     join vexor_mat.requisicao re
                       on re.ano_requisicao = r.ano_requisicao
                      and re.numero_requisicao = r.numero_requisicao
                     join vexor_mat.almoxarifado a on a.codigo_almoxarifado = r.codigo_almoxarifado
                    where r.codigo_material = c.codigo_material
                      and i.codigo_objeto_custo = c.codigo_objeto_custo
                      and a.codigo_empresa = c.codigo_empresa
                      and re.data >= p.inicio
                      and re.data < p.fim + interval '1 month'), 0),
         p.inicio, p.fim
    from vexor_mat.cota_consumo c
   cross join lateral (
         select make_date(c.ano, vexor_mat_pkg_cota_consumo.mes_inicial(c.tipo_cota, extract(month from p_data)), 1) inicio,
                make_date(c.ano, vexor_mat_pkg_cota_consumo.mes_final(c.tipo_cota, extract(month from p_data)), 1) fim) p
   where c.codigo_empresa = p_empresa
     and c.codigo_objeto_custo = p_objeto_custo
     and c.codigo_material = p_material
     and c.ano = extract(year from p_data)::integer
$$;

-- The checks of one item as it stands now (a deleted item passes). Locks what
-- it reads first, in the one order, so that a check reads what the others
-- committed. p_estoque / p_cota: which rules the change could break.
create or replace function vexor_mat.verifica_item_requisicao(
  p_ano_requisicao integer, p_numero_requisicao bigint, p_material bigint,
  p_estoque boolean, p_cota boolean)
returns void language plpgsql volatile security definer
set search_path = pg_catalog, pg_temp as $$
declare
  i record;
  v_reservado numeric;
  v_estoque numeric;
  v_todas numeric;
  f record;
begin
  select it.codigo_almoxarifado, it.codigo_objeto_custo, it.quantidade_requisitada, it.quantidade_aprovada,
         r.codigo_empresa, r.data, m.permite_estoque_negativo, fa.controla_cota_consumo
    into i
    from vexor_mat.item_requisicao it
    join vexor_mat.requisicao r
      on r.ano_requisicao = it.ano_requisicao and r.numero_requisicao = it.numero_requisicao
    join vexor_mat.material m on m.codigo_material = it.codigo_material
    left join vexor_mat.familia fa on fa.codigo_familia = m.codigo_familia
   where it.ano_requisicao = p_ano_requisicao
     and it.numero_requisicao = p_numero_requisicao
     and it.codigo_material = p_material;
  if not found then
    return;
  end if;

  if i.quantidade_aprovada > i.quantidade_requisitada then
    raise exception using errcode = 'VX003',
      message = format('A quantidade aprovada (%s) do material %s na requisição %s/%s é maior que a quantidade requisitada (%s). '
                       'Aprove no máximo a quantidade requisitada. Nada foi gravado.',
                       trim_scale(i.quantidade_aprovada), p_material, p_numero_requisicao, p_ano_requisicao,
                       trim_scale(i.quantidade_requisitada)),
      detail = format('material=%s requisicao=%s/%s requisitada=%s aprovada=%s', p_material, p_numero_requisicao,
                      p_ano_requisicao, i.quantidade_requisitada, i.quantidade_aprovada);
  end if;

  select rr.quantidade into v_reservado
    from vexor_mat.requisicao_reservado rr
   where rr.ano_requisicao = p_ano_requisicao
     and rr.numero_requisicao = p_numero_requisicao
     and rr.codigo_material = p_material;
  if v_reservado is null then
    return; -- reserves nothing: takes no stock and no quota
  end if;

  perform vexor_mat.trava_estoque_cota(array[p_material], array[i.codigo_almoxarifado],
                                       array[i.codigo_empresa], array[i.codigo_objeto_custo],
                                       array[extract(year from i.data)::integer]);

  if p_estoque and coalesce(i.permite_estoque_negativo, 0) = 0 then
    v_estoque := vexor_mat.estoque_atual_almoxarifado(p_material, i.codigo_almoxarifado, null);
    v_todas := vexor_mat_pkg_requisicao_reservado.reservado(p_material, i.codigo_almoxarifado);
    if v_estoque - v_todas < 0 then
      raise exception using errcode = 'VX001',
        message = format('Quantidade de estoque insuficiente para o material %s no almoxarifado %s: estoque %s, '
                         'reservado %s (%s desta requisição), disponível %s. Reduza a quantidade requisitada ou '
                         'aguarde a entrada do material. Nada foi gravado.',
                         p_material, i.codigo_almoxarifado, trim_scale(v_estoque), trim_scale(v_todas),
                         trim_scale(v_reservado), trim_scale(v_estoque - v_todas)),
        detail = format('material=%s almoxarifado=%s estoque=%s reservado=%s disponivel=%s', p_material,
                        i.codigo_almoxarifado, v_estoque, v_todas, v_estoque - v_todas);
    end if;
  end if;

  if p_cota and i.controla_cota_consumo = 1 and i.codigo_objeto_custo is not null then
    select * into f
      from vexor_mat.figuras_cota_periodo(i.codigo_empresa, i.codigo_objeto_custo, p_material, i.data);
    if found and f.consumido + f.requisitado > f.cota then
      raise exception using errcode = 'VX002',
        message = format('A cota de consumo do material %s para o objeto de custo %s de %s a %s foi excedida: '
                         'cota %s, consumido %s, não retirado %s, saldo %s. Reduza a quantidade, escolha outra data '
                         'ou peça o aumento da cota. Nada foi gravado.',
                         p_material, i.codigo_objeto_custo, to_char(f.inicio, 'MM/YYYY'), to_char(f.fim, 'MM/YYYY'),
                         trim_scale(f.cota), trim_scale(f.consumido), trim_scale(f.requisitado),
                         trim_scale(f.cota - f.consumido - f.requisitado)),
        detail = format('empresa=%s objeto_custo=%s material=%s periodo=%s..%s cota=%s consumido=%s requisitado=%s',
                        i.codigo_empresa, i.codigo_objeto_custo, p_material, to_char(f.inicio, 'YYYY-MM'), to_char(f.fim, 'YYYY-MM'), f.cota,
                        f.consumido, f.requisitado);
    end if;
  end if;
end
$$;

-- The session logged in as a superuser.
create or replace function vexor_mat.sessao_administrador() returns boolean
language sql stable set search_path = pg_catalog, pg_temp as $$
  select coalesce((select r.rolsuper from pg_roles r where r.rolname = session_user), false)
$$;

create or replace function vexor_mat.tg_item_requisicao_limites() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
begin
  if vexor_mat.sessao_administrador() then
    return null;
  end if;
  perform vexor_mat.verifica_item_requisicao(new.ano_requisicao, new.numero_requisicao, new.codigo_material,
                                             true, true);
  return null;
end
$$;

create or replace function vexor_mat.tg_requisicao_limites() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp as $$
declare
  v_reaberta boolean := (coalesce(new.atendida, 0) = 0 and new.data_cancelamento is null)
                        and not (coalesce(old.atendida, 0) = 0 and old.data_cancelamento is null);
begin
  if vexor_mat.sessao_administrador() then
    return null;
  end if;
  -- All the items at once, in the one order, before any of them is checked.
  perform vexor_mat.trava_requisicao(new.ano_requisicao, new.numero_requisicao);
  perform vexor_mat.verifica_item_requisicao(i.ano_requisicao, i.numero_requisicao, i.codigo_material,
                                             v_reaberta, true)
     from vexor_mat.item_requisicao i
    where i.ano_requisicao = new.ano_requisicao
      and i.numero_requisicao = new.numero_requisicao
    order by i.codigo_material;
  return null;
end
$$;

-- Only changes that can take more: a new item, a reservation that grew, moved
-- to another warehouse or cost object, or an approval above the request.
drop trigger if exists item_requisicao_limites_ins on vexor_mat.item_requisicao;
drop trigger if exists item_requisicao_limites_upd on vexor_mat.item_requisicao;
drop trigger if exists requisicao_limites on vexor_mat.requisicao;
create constraint trigger item_requisicao_limites_ins
  after insert on vexor_mat.item_requisicao
  deferrable initially deferred
  for each row
  when (new.quantidade_requisitada > 0 or new.quantidade_aprovada > 0)
  execute function vexor_mat.tg_item_requisicao_limites();
create constraint trigger item_requisicao_limites_upd
  after update on vexor_mat.item_requisicao
  deferrable initially deferred
  for each row
  when (new.quantidade_aprovada > new.quantidade_requisitada
        or greatest(new.quantidade_requisitada, new.quantidade_aprovada)
           > greatest(old.quantidade_requisitada, old.quantidade_aprovada)
        or new.codigo_almoxarifado is distinct from old.codigo_almoxarifado
        or new.codigo_objeto_custo is distinct from old.codigo_objeto_custo
        or new.codigo_material <> old.codigo_material)
  execute function vexor_mat.tg_item_requisicao_limites();
-- A date in another month moves the items to another quota period; a
-- requisition opened again reserves its items again.
create constraint trigger requisicao_limites
  after update on vexor_mat.requisicao
  deferrable initially deferred
  for each row
  when (date_trunc('month', new.data) <> date_trunc('month', old.data)
        or new.codigo_empresa <> old.codigo_empresa
        or ((coalesce(new.atendida, 0) = 0 and new.data_cancelamento is null)
            and not (coalesce(old.atendida, 0) = 0 and old.data_cancelamento is null)))
  execute function vexor_mat.tg_requisicao_limites();
